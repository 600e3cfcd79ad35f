// Text encodings of the files the program reads and writes. The engine works on
// Windows-1252 symbol bytes; this layer turns the bytes of a Windows-1252, UTF-8 or
// UTF-16 text into symbols and back. Its parts, each in src/app/encoding/: the
// encodings and their names, the detection from the start of a text, the decoder and
// the encoder, over the character tables and the runs of ASCII they share.
#ifndef SCRIBORA_APP_ENCODING_H_
#define SCRIBORA_APP_ENCODING_H_

#include "app/encoding/decoder.h"
#include "app/encoding/detection.h"
#include "app/encoding/encoder.h"
#include "app/encoding/names.h"

#endif  // SCRIBORA_APP_ENCODING_H_
