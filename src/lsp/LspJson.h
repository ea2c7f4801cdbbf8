// Small conversions between the protocol's JSON and this program's types.
//
// Text goes out as UTF-8 (QString::toStdString); JSON text that is not valid UTF-8 is
// replaced, never thrown on, when written. Reading a field of the wrong type gives the
// fallback instead of an exception.
#pragma once

#include "lsp/LspDocument.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <string>

namespace tovix::lsp {

using Json = nlohmann::json;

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

inline Position positionFromJson(const Json &value)
{
    return {intField(value, "line", 0), intField(value, "character", 0)};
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
