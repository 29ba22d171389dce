#include "expression.h"

#include "errors.h"

namespace fitcore {

ParsedExpression parse_expression(std::string_view, bool)
{
    throw InvalidArgument("not implemented");
}

} // namespace fitcore
