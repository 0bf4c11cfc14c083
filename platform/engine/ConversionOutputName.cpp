#include "engine/ConversionOutputName.h"

#include <filesystem>
#include <system_error>

namespace Brenic {

namespace {

std::filesystem::path Normal(const ioPath& p)
{
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(p.native(), ec);
    if (ec)
        abs = p.native();
    // Through links too, so that another spelling of an input is seen as that input.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(abs, ec);
    return ec ? abs.lexically_normal() : canonical;
}

} // namespace

bool IsOutputPathTaken(const ioPath& path, const PathList& inputs)
{
    std::error_code ec;
    if (std::filesystem::symlink_status(path.native(), ec).type() != std::filesystem::file_type::not_found &&
        !ec)
        return true;
    const std::filesystem::path normal = Normal(path);
    for (const ioPath& input : inputs) {
        if (Normal(input) == normal)
            return true;
    }
    return false;
}

ioPath MakeFreeOutputPath(const ioPath& wanted, const PathList& inputs)
{
    if (!IsOutputPathTaken(wanted, inputs))
        return wanted;
    const std::filesystem::path& p = wanted.native();
    std::string stem = p.stem().string();
    const std::string ext = p.extension().string();
    // A name that already carries a number from an earlier run ("clip(1)", the row's name after
    // it was converted once) goes on counting ("clip(2)") instead of stacking ("clip(1)(1)").
    int first = 1;
    const std::string::size_type open = stem.rfind('(');
    if (open != std::string::npos && open > 0 && stem.size() - open >= 3 && stem.back() == ')' &&
        stem.size() - open <= 11) {
        const std::string digits = stem.substr(open + 1, stem.size() - open - 2);
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0') {
            first = std::stoi(digits) + 1;
            stem.erase(open);
        }
    }
    for (int n = first;; ++n) {
        const ioPath candidate = p.parent_path() / (stem + "(" + std::to_string(n) + ")" + ext);
        if (!IsOutputPathTaken(candidate, inputs))
            return candidate;
    }
}

} // namespace Brenic
