// Small conversions between the protocol's JSON and this program's types.
//
// Text goes out as UTF-8 (QString::toStdString); JSON text that is not valid UTF-8 is
// replaced, never thrown on, when written. Reading a field of the wrong type gives the
// fallback instead of an exception, except for positions: a position that is missing, not an
// integer, negative or above 2^31 - 1 throws InvalidParams, since guessing a place for it
// would edit or answer about the wrong text.
#pragma once

#include "lsp/LspDocument.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tovix::lsp {

using Json = nlohmann::json;

// Parameters of a message that the protocol does not allow (answered with InvalidParams).
class InvalidParams : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline std::string toUtf8(QStringView text)
{
    return text.toUtf8().toStdString();
}

inline QString fromJsonString(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string &>())
                             : QString();
}

inline int intField(const Json &object, const char *name, int fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer())
        return fallback;
    const auto value = it->get<long long>();
    return value < INT32_MIN || value > INT32_MAX ? fallback : int(value);
}

inline const Json &field(const Json &object, const char *name)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(name);
    return it == object.end() ? null : *it;
}

inline Json toJson(Position p)
{
    return Json{{"line", p.line}, {"character", p.character}};
}

inline Json toJson(const Range &r)
{
    return Json{{"start", toJson(r.start)}, {"end", toJson(r.end)}};
}

// One coordinate of a position: an integer from 0 to 2^31 - 1 (the protocol's uinteger).
inline int positionCoordinate(const Json &position, const char *name)
{
    const Json &value = field(position, name);
    bool valid = false;
    long long number = 0;
    if (value.is_number_unsigned()) {
        valid = value.get<unsigned long long>() <= unsigned(INT32_MAX);
        number = valid ? (long long)value.get<unsigned long long>() : 0;
    } else if (value.is_number_integer()) {
        number = value.get<long long>();
        valid = number >= 0 && number <= INT32_MAX;
    }
    if (!valid)
        throw InvalidParams(std::string("position ") + name + " is not an integer from 0 to " +
                            std::to_string(INT32_MAX));
    return int(number);
}

inline Position positionFromJson(const Json &value)
{
    if (!value.is_object())
        throw InvalidParams("a position is missing");
    return {positionCoordinate(value, "line"), positionCoordinate(value, "character")};
}

inline Range rangeFromJson(const Json &value)
{
    return {positionFromJson(field(value, "start")), positionFromJson(field(value, "end"))};
}

// A JSON text that never throws on bad UTF-8.
inline std::string dumpJson(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// file:// URI and local path.
QString pathOfUri(const QString &uri);
QString uriOfPath(const QString &path);

} // namespace tovix::lsp
