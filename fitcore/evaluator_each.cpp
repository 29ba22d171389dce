// Element-wise mode: the program runs block by block over the bound sequence,
// each sequence-valued node as one vector kernel (vecmath.h) per block.
#include "evaluator_program.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "workers.h"

namespace fitcore::detail {

namespace {

using vecmath::Binary;
using vecmath::KernelSet;
using vecmath::Unary;

// Element-wise evaluation walks the program once per block of this many
// elements; the blocks of one walk stay in the first-level cache.
constexpr std::size_t kBlock = 512;
// Sequences from this length on are cut into pieces of kPiece elements that
// several threads share; shorter ones are not worth waking them for.
constexpr std::size_t kPiece = 8 * kBlock;
constexpr std::size_t kSpreadFrom = 4 * kPiece;

// One step of the block program: computes one sequence-valued node for a block
// of elements. Single-valued nodes were folded into constants beforehand.
struct Step
{
    enum Kind : std::uint8_t { Load, OneSeq, BothSeq, SeqScalar, ScalarSeq } kind = Load;
    vecmath::UnaryKernel unary = nullptr;  // OneSeq
    vecmath::BothKernel both = nullptr;    // BothSeq
    vecmath::LeftKernel left = nullptr;    // SeqScalar
    vecmath::RightKernel right = nullptr;  // ScalarSeq
    double scalar = 0.0;                   // SeqScalar, ScalarSeq
};

class BlockRunner
{
public:
    // A block never holds more than the sequence: a fit over a few points
    // calls this for every model evaluation, and zeroing full-size blocks
    // there would cost more than the arithmetic.
    BlockRunner(std::size_t depth, std::span<const double> sequence)
        : m_stride(std::clamp<std::size_t>(sequence.size(), 1, kBlock)),
          m_buffers(new double[std::max<std::size_t>(depth, 1) * m_stride]),
          m_pointers(std::max<std::size_t>(depth, 1)), m_sequence(sequence)
    {
    }

    // Runs the steps over the block of n elements starting at `offset`; returns
    // the block that the one remaining sequence value occupies. The last step
    // writes straight into `dest` when one is given.
    const double *run(std::span<const Step> steps, std::size_t offset, std::size_t n, double *dest = nullptr)
    {
        std::size_t top = 0;
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const Step &step = steps[s];
            const bool last = dest && s + 1 == steps.size();
            switch (step.kind) {
            case Step::Load:
                m_pointers[top++] = m_sequence.data() + offset;
                break;
            case Step::OneSeq: {
                double *out = last ? dest : buffer(top - 1);
                step.unary(m_pointers[top - 1], out, n);
                m_pointers[top - 1] = out;
                break;
            }
            case Step::BothSeq: {
                double *out = last ? dest : buffer(top - 2);
                step.both(m_pointers[top - 2], m_pointers[top - 1], out, n);
                m_pointers[top - 2] = out;
                --top;
                break;
            }
            case Step::SeqScalar: {
                double *out = last ? dest : buffer(top - 1);
                step.left(m_pointers[top - 1], step.scalar, out, n);
                m_pointers[top - 1] = out;
                break;
            }
            case Step::ScalarSeq: {
                double *out = last ? dest : buffer(top - 1);
                step.right(step.scalar, m_pointers[top - 1], out, n);
                m_pointers[top - 1] = out;
                break;
            }
            }
        }
        return m_pointers[0];
    }

private:
    double *buffer(std::size_t level) { return m_buffers.get() + level * m_stride; }

    std::size_t m_stride;
    std::unique_ptr<double[]> m_buffers; // every element is written before it is read
    std::vector<const double *> m_pointers;
    std::span<const double> m_sequence;
};

struct Entry
{
    bool sequence = false;
    double value = 0.0;
    std::size_t firstStep = 0; // sequence entries: where their steps begin
};

Binary binaryOf(Op op)
{
    switch (op) {
    case Op::Add: return Binary::Add;
    case Op::Sub: return Binary::Sub;
    case Op::Mul: return Binary::Mul;
    case Op::Div: return Binary::Div;
    case Op::Mod: return Binary::Mod;
    default: return Binary::Pow;
    }
}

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

// Translates a two-operand node: folded when both operands are single values,
// otherwise one step over the block.
void binaryNode(Binary op, std::vector<Entry> &stack, std::vector<Step> &steps, const KernelSet &kernels)
{
    const auto k = static_cast<std::size_t>(op);
    const Entry b = stack.back();
    stack.pop_back();
    Entry &a = stack.back();
    if (!a.sequence && !b.sequence) {
        a.value = vecmath::scalar(op, a.value, b.value); // IEEE, like every element
    } else if (a.sequence && b.sequence) {
        steps.push_back({.kind = Step::BothSeq, .both = kernels.both[k]});
    } else if (a.sequence) {
        if (op == Binary::Pow && b.value == 2.0)
            steps.push_back({.kind = Step::OneSeq, .unary = kernels[Unary::Square]});
        else
            steps.push_back({.kind = Step::SeqScalar, .left = kernels.left[k], .scalar = b.value});
    } else {
        steps.push_back({.kind = Step::ScalarSeq, .right = kernels.right[k], .scalar = a.value});
        a = {true, 0.0, b.firstStep};
    }
}

// The block program of one evaluation: the steps of a sequence-valued text, or
// the single value that the text folded into.
struct BlockProgram
{
    std::vector<Step> steps;
    bool sequence = false;
    double value = 0.0;
};

// Folds every single-valued node to a constant and translates the
// sequence-valued ones into block steps, in one pass over the program.
BlockProgram translate(const Program &program, std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                       std::span<const double> sequence, const KernelSet &kernels)
{
    std::vector<Entry> stack;
    stack.reserve(program.maxStack);
    BlockProgram block;
    std::vector<Step> &steps = block.steps;
    for (const Instr &instr : program.code) {
        switch (instr.op) {
        case Op::Int:
            stack.push_back({false, instr.bigInt ? instr.realValue : static_cast<double>(instr.intValue), 0});
            break;
        case Op::Real: stack.push_back({false, instr.realValue, 0}); break;
        case Op::Name:
            if (static_cast<std::ptrdiff_t>(instr.index) == sequenceSlot) {
                stack.push_back({true, 0.0, steps.size()});
                steps.push_back({.kind = Step::Load});
                break;
            }
            if (!slots[instr.index])
                throwError("name '" + program.names[instr.index] + "' is not defined");
            stack.push_back({false, slots[instr.index]->toDouble(), 0});
            break;
        case Op::Neg:
            if (stack.back().sequence)
                steps.push_back({.kind = Step::OneSeq, .unary = kernels[Unary::Negate]});
            else
                stack.back().value = -stack.back().value;
            break;
        case Op::Pos: break;
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Mod:
        case Op::Pow: binaryNode(binaryOf(instr.op), stack, steps, kernels); break;
        case Op::Call: {
            if (instr.fn == Fn::Pi || instr.fn == Fn::E) {
                stack.push_back({false, instr.fn == Fn::Pi ? pi() : e(), 0});
                break;
            }
            if (instr.fn == Fn::Pow) {
                binaryNode(Binary::Pow, stack, steps, kernels);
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
                steps.push_back({.kind = Step::OneSeq, .unary = kernels[kernelOf(instr.fn)]});
            }
            break;
        }
        case Op::Fail: throwError(program.messages[instr.index]);
        }
    }

    block.sequence = stack.back().sequence;
    block.value = stack.back().value;
    return block;
}

// Runs the steps over the whole sequence into `dest`, minus `minus` element
// by element when given. Long sequences are shared between threads piece by
// piece; every element is computed the same way whichever thread does it.
void runBlocks(const std::vector<Step> &steps, std::size_t depth, std::span<const double> sequence, double *dest,
               const double *minus, const KernelSet &kernels)
{
    const std::size_t n = sequence.size();
    const std::size_t pieceSize = n >= kSpreadFrom ? kPiece : n;
    const std::size_t pieces = n == 0 ? 0 : (n + pieceSize - 1) / pieceSize;
    const vecmath::BothKernel subtract = kernels.both[static_cast<std::size_t>(Binary::Sub)];
    const auto runPiece = [&](std::size_t piece) {
        BlockRunner runner(depth, sequence);
        const std::size_t end = std::min(n, (piece + 1) * pieceSize);
        for (std::size_t offset = piece * pieceSize; offset < end; offset += kBlock) {
            const std::size_t count = std::min(kBlock, end - offset);
            double *out = dest + offset;
            const double *block = runner.run(steps, offset, count, out);
            if (block != out)
                std::copy(block, block + count, out);
            if (minus)
                subtract(out, minus + offset, out, count);
        }
    };
    if (pieces == 1)
        runPiece(0); // short sequences: nothing to share
    else
        workers::forEach(pieces, runPiece);
}

} // namespace

void evaluateEach(const Program &program, std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                  std::span<const double> sequence, ElementwiseResult &out)
{
    const KernelSet &kernels = vecmath::kernels();
    const BlockProgram block = translate(program, slots, sequenceSlot, sequence, kernels);
    if (!block.sequence) {
        out.is_sequence = false;
        out.value = block.value;
        out.values.clear();
        return;
    }
    out.is_sequence = true;
    out.value = 0.0;
    out.values.resize(sequence.size());
    runBlocks(block.steps, program.maxStack, sequence, out.values.data(), nullptr, kernels);
}

void evaluateEachMinus(const Program &program, std::span<const Number *const> slots, std::ptrdiff_t sequenceSlot,
                       std::span<const double> sequence, std::span<const double> subtrahend, std::span<double> out)
{
    const KernelSet &kernels = vecmath::kernels();
    const BlockProgram block = translate(program, slots, sequenceSlot, sequence, kernels);
    if (!block.sequence) {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = block.value - subtrahend[i];
        return;
    }
    runBlocks(block.steps, program.maxStack, sequence, out.data(), subtrahend.data(), kernels);
}

} // namespace fitcore::detail
