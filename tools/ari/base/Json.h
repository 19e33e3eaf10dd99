#pragma once
// A small writer of one-line JSON: objects and arrays built in order, numbers in the shortest
// form that reads back to the same value, and text escaped as JSON requires.
#include <cstdint>
#include <string>
#include <string_view>

namespace ari {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // Inside an object, the next value's name.
    JsonWriter& key(std::string_view name);

    // Text given as UTF-8.
    JsonWriter& value(std::string_view utf8);
    JsonWriter& value(const char* utf8) { return value(std::string_view(utf8)); }
    // Raw bytes: each byte b becomes the character U+00bb, so any bytes round-trip.
    JsonWriter& bytesValue(std::string_view bytes);
    JsonWriter& value(int number);
    JsonWriter& value(std::uint64_t number);
    JsonWriter& value(double number);  // null when not finite: JSON has no NaN
    JsonWriter& value(float number);   // shortest form of the float itself
    JsonWriter& value(bool flag);
    JsonWriter& null();

    const std::string& text() const noexcept { return text_; }

private:
    void separate();
    void quoted(std::string_view utf8);

    std::string text_;
    bool needsComma_ = false;
};

} // namespace ari
