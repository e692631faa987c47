// How the installer styles a progress bar from the package's Smooth setting.
#pragma once

#include <string>

#include "platform/forms.h"

// "False": smooth display off. "True": smooth display on, a single-line border
// and the window-background colour. Any other text (letter case counts): the bar
// keeps its designed look.
void ApplyProgressStyle(ui::ProgressBar& bar, const std::wstring& smoothSetting);
