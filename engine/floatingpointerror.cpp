#include "floatingpointerror.h"

#include <cmath>

namespace {
// For logs and debuggers only: the front ends say it in their own words.
const char *messageFor(FloatingPointError::Kind kind)
{
    return kind == FloatingPointError::Kind::Overflow ? "floating-point overflow"
                                                      : "invalid floating-point operation";
}
} // namespace

FloatingPointError::FloatingPointError(Kind kind)
    : std::runtime_error(messageFor(kind)), kind_(kind)
{
}

void raiseFloatingPointError(FloatingPointError::Kind kind)
{
    throw FloatingPointError(kind);
}

double checkedResult(double value)
{
    if (!std::isfinite(value))
        raiseFloatingPointError(FloatingPointError::Kind::Overflow);
    return value;
}
