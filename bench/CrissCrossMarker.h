#pragma once
// The 8 MB HP-GL marker of long criss-cross strokes the benchmarks read and
// draw: the day's largest plot file, made the same way every run.
#include <string>

inline std::string CrissCrossMarkerText()
{
    std::string text = "IN;SP1;LT;";
    text.reserve(8000000);
    unsigned x = 1000, y = 1000, i = 0;
    while (text.size() < 8000000 - 64) {
        if (i % 40 == 0) {
            x = (x * 69069u + 7u) % 90000u;
            text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";";
        }
        if (i % 4000 == 0) text += (i / 4000) % 2 ? "SP2;" : "SP1;";
        x = (x * 1103515245u + 12345u) % 90000u;
        y = (y * 22695477u + 1u) % 20000u;
        text += "PD" + std::to_string(x) + "," + std::to_string(y) + ";";
        ++i;
    }
    text.resize(8000000, ' ');
    return text;
}
