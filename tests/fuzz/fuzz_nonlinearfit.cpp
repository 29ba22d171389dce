// libFuzzer harness: a model from an expression text, fitted to a few points.
#include "fitcore/errors.h"
#include "fitcore/nonlinearfit.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        auto fit = fitcore::NonLinearFit::from_expr({1, 2, 3, 4, 5}, {2.1, 3.9, 6.2, 8.1, 9.8}, text);
        try {
            fit.fit();
            (void)fit.r_squared();
            (void)fit.yval(2.5);
        } catch (const fitcore::Error &) {
        }
    } catch (const fitcore::Error &) {
    }
    return 0;
}
