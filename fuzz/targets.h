/// The readers of outside input, as fuzz targets.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace oxar::fuzz {

class Target {
public:
    virtual ~Target() = default;

    /// Sound inputs, made by today's writers, so that they never fall behind a format.
    virtual std::vector<std::string> Seeds() = 0;
    /// Reads the input and uses what came of it. Answers whether it was accepted.
    virtual bool Run(std::string_view input) = 0;
};

/// By name, which is also that of the target's folder in corpus/.
const std::map<std::string, std::function<std::unique_ptr<Target>()>>& Targets();

}  // namespace oxar::fuzz
