/*
 * Changes the bar only for the two exact texts, so an empty or misspelt setting leaves it
 * untouched.
 */
#include "common/ProgressStyle.h"

void ApplyProgressStyle(ui::ProgressBar& bar, const std::wstring& smoothSetting) {
    if (smoothSetting == L"False") {
        bar.setSmooth(false);
    } else if (smoothSetting == L"True") {
        bar.setSmooth(true);
        bar.setBorderStyle(1);
        bar.setBackColor(ui::SysColor::WindowBackground);
    }
}
