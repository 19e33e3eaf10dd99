/*
 * Converts time code labels to frame counts and back, so that shifting a label is plain addition
 * on counts. timeCodeRate settles the counting rate, timeCodeFrames subtracts the numbers that
 * drop frame skips, and bcdTimeCode puts them back before splitting the count into fields.
 * shiftedTimeCode chains the three and wraps the sum within a day.
 */
#include "frames/TimeCodeCount.h"

#include <cmath>
#include <cstdio>

#include "base/UsageError.h"

namespace ari {
namespace {

// Frame numbers skipped at the start of every minute not divisible by ten.
int droppedPerMinute(const TimeCodeRate& rate) { return rate.dropFrame ? rate.nominalFps / 15 : 0; }

// 54 of an hour's 60 minutes skip numbers. At nominal 30 with drop frame a day is 2,592,000 -
// 2,592 = 2,589,408 frames.
long framesPerDay(const TimeCodeRate& rate)
{
    return 24L * 3600 * rate.nominalFps - 24L * 54 * droppedPerMinute(rate);
}

} // namespace

TimeCodeRate timeCodeRate(double fps, bool dropFrame)
{
    TimeCodeRate rate;
    // 23.976 rounds to 24, and a rate below one half is raised to 1 so that later divisions never
    // meet zero.
    if (fps > 0) rate.nominalFps = std::max(1, static_cast<int>(std::lround(fps)));
    rate.dropFrame = dropFrame;
    // Rounding to thousandths lets 30000/1001 match 29970 as well as a plain 29.97.
    const long thousandths = std::lround(fps * 1000);
    if (dropFrame && thousandths != 29970 && thousandths != 59940)
        throw UsageError("a drop-frame --timecode (hh:mm:ss;ff) needs --fps 29.97 or 59.94");
    return rate;
}

long timeCodeFrames(const std::string& text, const TimeCodeRate& rate)
{
    int h = -1, m = -1, s = -1, f = -1;
    char separator = 0, end = 0;
    const int fps = rate.nominalFps, dropped = droppedPerMinute(rate);
    const char wanted = rate.dropFrame ? ';' : ':';
    // The final %c must find nothing: a trailing character makes the result 6 and the label is
    // refused. The tests below zero matter because %2d also accepts a sign.
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c%2d%c", &h, &m, &s, &separator, &f, &end) != 5 || separator != wanted ||
        h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || f < 0)
        throw UsageError(rate.dropFrame ? "--timecode takes hh:mm:ss;ff, got '" + text + "'"
                                        : "--timecode takes hh:mm:ss:ff, got '" + text + "'");
    if (f >= fps) {
        char reason[96];
        std::snprintf(reason, sizeof reason, ": frame %02d does not exist at %d fps (its frames are 00 to %02d)", f, fps,
                      fps - 1);
        throw UsageError("--timecode " + text + reason);
    }
    if (s == 0 && m % 10 != 0 && f < dropped)
        throw UsageError("--timecode " + text + ": drop frame skips frames 00 to 0" + std::to_string(dropped - 1) +
                         " of this minute");
    const long minutes = h * 60L + m;
    // Every minute but each tenth has skipped numbers. At 29.97 drop frame, 00:10:00;00 is 18000 -
    // 2 * (10 - 1) = 17982.
    return (minutes * 60 + s) * fps + f - dropped * (minutes - minutes / 10);
}

std::uint32_t bcdTimeCode(long frames, const TimeCodeRate& rate)
{
    const int fps = rate.nominalFps, dropped = droppedPerMinute(rate);
    // The remainder keeps its sign, so a negative count has to be wrapped by the caller, as
    // shiftedTimeCode does.
    frames %= framesPerDay(rate);
    if (dropped > 0) {
        // Put the skipped numbers back: 9 minutes of ten skip them.
        const long perTenMinutes = 600L * fps - 9L * dropped, perMinute = 60L * fps - dropped;
        const long tens = frames / perTenMinutes, rest = frames % perTenMinutes;
        // The first minute of each ten is longer by the dropped numbers, hence rest - dropped. At
        // 29.97, count 1799 gains nothing and stays 00:00:59;29, while 1800 gains 2 and becomes
        // 00:01:00;02.
        frames += 9L * dropped * tens + (rest < dropped ? 0 : dropped * ((rest - dropped) / perMinute));
    }
    const auto bcd = [](long v) { return static_cast<std::uint32_t>((v / 10) << 4 | (v % 10)); };
    return bcd(frames / (3600L * fps)) << 24 | bcd(frames / (60L * fps) % 60) << 16 | bcd(frames / fps % 60) << 8 |
           bcd(frames % fps);
}

std::optional<std::string> shiftedTimeCode(const std::string& label, long frames, double fps)
{
    const bool dropFrame = label.size() > 8 && label[8] == ';';
    long count = 0;
    TimeCodeRate rate;
    try {
        rate = timeCodeRate(fps, dropFrame);
        count = timeCodeFrames(label, rate);
    } catch (const UsageError&) {
        return std::nullopt;
    }
    const long day = framesPerDay(rate);
    // The inner remainder keeps the sum small, and adding a day makes it positive: one frame back
    // from 00:00:00:00 at 24 fps is 2,073,599, or 23:59:59:23.
    const std::uint32_t bcd = bcdTimeCode(((count + frames % day) % day + day) % day, rate);
    char text[16];
    // Each BCD byte printed in hexadecimal shows its two decimal digits.
    std::snprintf(text, sizeof text, "%02x:%02x:%02x%c%02x", bcd >> 24, bcd >> 16 & 0xff, bcd >> 8 & 0xff,
                  dropFrame ? ';' : ':', bcd & 0xff);
    return std::string(text);
}

} // namespace ari
