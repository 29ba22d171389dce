// Element-wise mode: the program runs block by block over the bound sequence.
#include "evaluator_program.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fitcore::detail {

namespace {

// Element-wise evaluation walks the program once per block of this many elements.
constexpr std::size_t kBlock = 512;

// One step of the block program: computes one sequence-valued node for a block
// of elements. Single-valued nodes were folded into constants beforehand.
struct Step
{
    enum Kind : std::uint8_t { Load, Negate, Function, BothSeq, SeqScalar, ScalarSeq } kind;
    Op op = Op::Add; // binary steps
    Fn fn = Fn::Exp; // Function
    double scalar = 0.0;
};

template <typename F>
void mapUnary(const double *in, double *out, std::size_t n, F f)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(in[i]);
}

void functionBlock(Fn fn, const double *in, double *out, std::size_t n)
{
    switch (fn) {
    case Fn::Exp: mapUnary(in, out, n, [](double v) { return std::exp(v); }); break;
    case Fn::Absolute: mapUnary(in, out, n, [](double v) { return std::fabs(v); }); break;
    case Fn::Sqrt: mapUnary(in, out, n, [](double v) { return std::sqrt(v); }); break;
    case Fn::Cbrt: mapUnary(in, out, n, [](double v) { return std::cbrt(v); }); break;
    case Fn::Log: mapUnary(in, out, n, [](double v) { return std::log(v); }); break;
    case Fn::Log10: mapUnary(in, out, n, [](double v) { return std::log10(v); }); break;
    case Fn::Log2: mapUnary(in, out, n, [](double v) { return std::log2(v); }); break;
    case Fn::Sin: mapUnary(in, out, n, [](double v) { return std::sin(v); }); break;
    case Fn::Cos: mapUnary(in, out, n, [](double v) { return std::cos(v); }); break;
    case Fn::Tan: mapUnary(in, out, n, [](double v) { return std::tan(v); }); break;
    default: mapUnary(in, out, n, [fn](double v) { return applyFunction(fn, v); }); break;
    }
}

template <typename F>
void mapBinary(const double *a, const double *b, double *out, std::size_t n, F f)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(a[i], b[i]);
}

template <typename F>
void mapLeft(const double *a, double b, double *out, std::size_t n, F f)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(a[i], b);
}

template <typename F>
void mapRight(double a, const double *b, double *out, std::size_t n, F f)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(a, b[i]);
}

// Dispatches the operator once per block so the inner loops stay simple.
template <typename Apply>
void binaryBlock(Op op, Apply apply)
{
    switch (op) {
    case Op::Add: apply([](double a, double b) { return a + b; }); break;
    case Op::Sub: apply([](double a, double b) { return a - b; }); break;
    case Op::Mul: apply([](double a, double b) { return a * b; }); break;
    case Op::Div: apply([](double a, double b) { return a / b; }); break;
    case Op::Mod: apply([](double a, double b) { return realRemainder(a, b); }); break;
    default: apply([](double a, double b) { return realPower(a, b); }); break;
    }
}

// The same operator on two single values (folding constants).
double applyBinary(Op op, double a, double b)
{
    double result = 0.0;
    binaryBlock(op, [&](auto f) { result = f(a, b); });
    return result;
}

class BlockRunner
{
public:
    // A block never holds more than the sequence: a fit over a few points
    // calls this for every model evaluation, and zeroing full-size blocks
    // there would cost more than the arithmetic.
    BlockRunner(std::size_t depth, std::span<const double> sequence)
        : m_stride(std::clamp<std::size_t>(sequence.size(), 1, kBlock)),
          m_buffers(std::max<std::size_t>(depth, 1) * m_stride), m_pointers(std::max<std::size_t>(depth, 1)),
          m_sequence(sequence)
    {
    }

    // Runs steps [from, to) over the block starting at `offset`; returns the
    // block that the one remaining sequence value occupies.
    const double *run(std::span<const Step> steps, std::size_t offset, std::size_t n)
    {
        std::size_t top = 0;
        for (const Step &step : steps) {
            switch (step.kind) {
            case Step::Load:
                m_pointers[top++] = m_sequence.data() + offset;
                break;
            case Step::Negate: {
                double *out = buffer(top - 1);
                mapUnary(m_pointers[top - 1], out, n, [](double v) { return -v; });
                m_pointers[top - 1] = out;
                break;
            }
            case Step::Function: {
                double *out = buffer(top - 1);
                functionBlock(step.fn, m_pointers[top - 1], out, n);
                m_pointers[top - 1] = out;
                break;
            }
            case Step::BothSeq: {
                double *out = buffer(top - 2);
                const double *a = m_pointers[top - 2];
                const double *b = m_pointers[top - 1];
                binaryBlock(step.op, [&](auto f) { mapBinary(a, b, out, n, f); });
                m_pointers[top - 2] = out;
                --top;
                break;
            }
            case Step::SeqScalar: {
                double *out = buffer(top - 1);
                const double *a = m_pointers[top - 1];
                const double b = step.scalar;
                if (step.op == Op::Pow && b == 2.0)
                    mapUnary(a, out, n, [](double v) { return v * v; });
                else
                    binaryBlock(step.op, [&](auto f) { mapLeft(a, b, out, n, f); });
                m_pointers[top - 1] = out;
                break;
            }
            case Step::ScalarSeq: {
                double *out = buffer(top - 1);
                const double a = step.scalar;
                const double *b = m_pointers[top - 1];
                binaryBlock(step.op, [&](auto f) { mapRight(a, b, out, n, f); });
                m_pointers[top - 1] = out;
                break;
            }
            }
        }
        return m_pointers[0];
    }

private:
    double *buffer(std::size_t level) { return m_buffers.data() + level * m_stride; }

    std::size_t m_stride;
    std::vector<double> m_buffers;
    std::vector<const double *> m_pointers;
    std::span<const double> m_sequence;
};

struct Entry
{
    bool sequence = false;
    double value = 0.0;
    std::size_t firstStep = 0; // sequence entries: where their steps begin
};

// np.min / np.max of a sequence: runs the argument's steps over every block.
double reduce(Fn fn, std::span<const Step> steps, std::size_t depth, std::span<const double> sequence)
{
    if (sequence.empty())
        throwError(std::string(functionName(fn)) + "() of an empty sequence");
    BlockRunner runner(depth, sequence);
    double result = fn == Fn::Min ? std::numeric_limits<double>::infinity()
                                  : -std::numeric_limits<double>::infinity();
    for (std::size_t offset = 0; offset < sequence.size(); offset += kBlock) {
        const std::size_t n = std::min(kBlock, sequence.size() - offset);
        const double *block = runner.run(steps, offset, n);
        for (std::size_t i = 0; i < n; ++i) {
            const double v = block[i];
            if (std::isnan(v))
                return v;
            result = fn == Fn::Min ? std::min(result, v) : std::max(result, v);
        }
    }
    return result;
}

} // namespace

void evaluateEach(const Program &program, std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                  std::span<const double> sequence, ElementwiseResult &out)
{
    // Fold every single-valued node to a constant and translate the
    // sequence-valued ones into block steps, in one pass over the program.
    std::vector<Entry> stack;
    stack.reserve(program.maxStack);
    std::vector<Step> steps;
    for (const Instr &instr : program.code) {
        switch (instr.op) {
        case Op::Int:
            stack.push_back({false, instr.bigInt ? instr.realValue : static_cast<double>(instr.intValue), 0});
            break;
        case Op::Real: stack.push_back({false, instr.realValue, 0}); break;
        case Op::Name:
            if (static_cast<std::ptrdiff_t>(instr.index) == sequenceSlot) {
                stack.push_back({true, 0.0, steps.size()});
                steps.push_back({Step::Load});
                break;
            }
            if (!slots[instr.index])
                throwError("name '" + program.names[instr.index] + "' is not defined");
            stack.push_back({false, slots[instr.index]->toDouble(), 0});
            break;
        case Op::Neg:
            if (stack.back().sequence)
                steps.push_back({Step::Negate});
            else
                stack.back().value = -stack.back().value;
            break;
        case Op::Pos: break;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod:
        case Op::Pow: {
            const Entry b = stack.back();
            stack.pop_back();
            Entry &a = stack.back();
            if (!a.sequence && !b.sequence) {
                a.value = applyBinary(instr.op, a.value, b.value);
            } else if (a.sequence && b.sequence) {
                steps.push_back({Step::BothSeq, instr.op});
            } else if (a.sequence) {
                steps.push_back({Step::SeqScalar, instr.op, Fn::Exp, b.value});
            } else {
                steps.push_back({Step::ScalarSeq, instr.op, Fn::Exp, a.value});
                a = {true, 0.0, b.firstStep};
            }
            break;
        }
        case Op::Call: {
            if (instr.fn == Fn::Pi || instr.fn == Fn::E) {
                stack.push_back({false, instr.fn == Fn::Pi ? pi() : e(), 0});
                break;
            }
            if (instr.fn == Fn::Pow) {
                const Entry b = stack.back();
                stack.pop_back();
                Entry &a = stack.back();
                if (!a.sequence && !b.sequence) {
                    a.value = realPower(a.value, b.value);
                } else if (a.sequence && b.sequence) {
                    steps.push_back({Step::BothSeq, Op::Pow});
                } else if (a.sequence) {
                    steps.push_back({Step::SeqScalar, Op::Pow, Fn::Exp, b.value});
                } else {
                    steps.push_back({Step::ScalarSeq, Op::Pow, Fn::Exp, a.value});
                    a = {true, 0.0, b.firstStep};
                }
                break;
            }
            Entry &arg = stack.back();
            if (!arg.sequence) {
                arg.value = applyFunction(instr.fn, arg.value);
            } else if (instr.fn == Fn::Min || instr.fn == Fn::Max) {
                const std::span<const Step> argSteps(steps.data() + arg.firstStep, steps.size() - arg.firstStep);
                const double reduced = reduce(instr.fn, argSteps, program.maxStack, sequence);
                steps.resize(arg.firstStep);
                arg = {false, reduced, 0};
            } else {
                steps.push_back({Step::Function, Op::Add, instr.fn});
            }
            break;
        }
        case Op::Fail: throwError(program.messages[instr.index]);
        }
    }

    const Entry &result = stack.back();
    if (!result.sequence) {
        out.is_sequence = false;
        out.value = result.value;
        out.values.clear();
        return;
    }
    out.is_sequence = true;
    out.value = 0.0;
    out.values.resize(sequence.size());
    BlockRunner runner(program.maxStack, sequence);
    for (std::size_t offset = 0; offset < sequence.size(); offset += kBlock) {
        const std::size_t n = std::min(kBlock, sequence.size() - offset);
        const double *block = runner.run(steps, offset, n);
        std::copy(block, block + n, out.values.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}

} // namespace fitcore::detail
