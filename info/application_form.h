// The application form: twelve questions answered one after the other in the fields of the
// form picture, then saved as NAME.app (NAME from the handle) in the current directory.
#pragma once

#include <array>
#include <string_view>

#include "platform/bounded_text.h"

struct FormQuestion {
  std::string_view text;  // shown on row 21 while its field is edited (CP437)
  int row, column, width;
};

inline constexpr int kFormQuestions = 12;
const std::array<FormQuestion, kFormQuestions>& FormQuestions();

// The handle's first eight characters with , [ ] / \ : ; . space * ? " < > | and the
// control bytes made "!".
BoundedText<8> ApplicationFileName(std::string_view handle);

// Reads one answer of at most width characters at (column, row); empty when Enter came first.
BoundedText<80> EditField(int width, int column, int row);

// The text (shorter than 75 characters) centred in columns 3 to 77 of row 21 or 22, faded in.
void ShowMessageLine(std::string_view text, int row);

void ShowApplicationForm();
