#pragma once
// Symbols of libarriraw.
#define ARRIRAW_API __attribute__((visibility("default")))
