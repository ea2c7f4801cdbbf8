/*
 * Keeps one process-wide text provider in a function-local static and sends every UiText lookup
 * through it, returning the key itself when no provider is set.
 */
#include "core/UiText.h"

namespace tovix::core {
namespace {

UiTextProvider &provider()
{
    static UiTextProvider instance;
    return instance;
}

} // namespace

QString UiText(QStringView key)
{
    if (const UiTextProvider &p = provider())
        return p(key);
    return key.toString();
}

void setUiTextProvider(UiTextProvider provider_)
{
    provider() = std::move(provider_);
}

} // namespace tovix::core
