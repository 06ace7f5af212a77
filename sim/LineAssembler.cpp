/*
 * Collects stream fragments in partial_ until a newline completes a line, then hands it to the
 * callback; discarding_ carries an overflow across Feed calls until the next newline.
 */
#include "sim/LineAssembler.h"

namespace dorvex::sim {

void LineAssembler::Feed(std::string_view bytes, const std::function<void(std::string_view)>& onLine,
                         const std::function<void()>& onOversized)
{
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view segment = bytes.substr(0, end);
        if (!discarding_) {
            // A trailing "\r" may be the first half of "\r\n", which does not count towards the cap.
            const std::size_t pending = partial_.size() + segment.size();
            const char last = !segment.empty() ? segment.back() : (!partial_.empty() ? partial_.back() : '\0');
            // With a cap of 4, "ABCD\r" has 5 pending bytes and passes; a following "X" makes 6
            // and drops the line.
            if (pending > maxLineLength_ + (last == '\r' ? 1 : 0)) {
                partial_.clear();
                discarding_ = true;
                onOversized();
            } else {
                partial_.append(segment);
            }
        }
        if (end == std::string_view::npos)
            return;
        if (!discarding_) {
            // A view into partial_, cleared right after the callback, so onLine must copy what it
            // keeps.
            std::string_view line = partial_;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            onLine(line);
        }
        partial_.clear();
        discarding_ = false;
        bytes.remove_prefix(end + 1);
    }
}

} // namespace dorvex::sim
