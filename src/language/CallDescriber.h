// How the language services learn the parameters of a .NET call target.
//
// The text after CallVB / CallVBasync names a class and method; only the running Tovix
// runtime can describe it. The runtime link implements this interface; until it is plugged
// in, NullCallDescriber answers "unknown" for everything.
#pragma once

#include "language/CallResult.h"

#include <QString>
#include <QStringList>

namespace tovix::language {

struct CallDescription
{
    CallResult result = CallResult::NoAnswer;
    QString message;        // the runtime's message for an "E" answer
    QStringList parameters; // parameter names for an "S" answer
};

class CallDescriber
{
public:
    virtual ~CallDescriber() = default;
    // Asks about one call text; blocks until the runtime answers or is found absent.
    virtual CallDescription DescribeCall(const QString &callText) = 0;
};

class NullCallDescriber final : public CallDescriber
{
public:
    CallDescription DescribeCall(const QString &) override { return {}; }
};

} // namespace tovix::language
