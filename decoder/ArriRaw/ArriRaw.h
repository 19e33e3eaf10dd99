#pragma once
// Everything a host of the decoder needs.
#include "ArriRaw/ArriRawDecoder.h"
#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRaw/ArriRawImageDecoder.h"
#include "ArriRaw/ArriRawUtils.h"
#include "ArriRaw/Enums.h"
#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/RawImageMetadata.h"
#include "ArriRaw/RgbImageData.h"
#include "ArriRaw/Version.h"
