/*
 * Holds the byte where the collectors' open bits are gathered.
 */
#include "doorkit/terminal/open_codes.h"

std::uint8_t OpenCodes = 0;

void ResetOpenCodes() { OpenCodes = 0; }
