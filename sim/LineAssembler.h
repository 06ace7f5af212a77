// Cuts a byte stream into command lines. Lines end with "\n" ("\r\n" accepted); a line longer than the cap is
// dropped whole and reported once, so hostile input costs bounded memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dorvex::sim {

class LineAssembler {
public:
    explicit LineAssembler(std::size_t maxLineLength) : maxLineLength_(maxLineLength) {}

    // Calls onLine for each complete line (terminator removed) and onOversized for each dropped line.
    void Feed(std::string_view bytes, const std::function<void(std::string_view)>& onLine,
              const std::function<void()>& onOversized);

private:
    std::size_t maxLineLength_;
    std::string partial_;
    bool discarding_ = false;
};

} // namespace dorvex::sim
