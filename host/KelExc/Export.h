#pragma once
// Symbols of libKelFB that hosts and plug-ins link against.
#define KEL_API __attribute__((visibility("default")))
