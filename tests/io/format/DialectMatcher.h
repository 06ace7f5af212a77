#pragma once
// A small backtracking interpreter of the token-pattern dialect, used only to check the
// hand-written tokenizer: "\b" blank, "\z" unsigned integer, "|" alternating single
// (quantified) elements, {} numbered match groups, () plain groups, [..] classes,
// greedy ? * + that give back, "^" anchor. It knows nothing of the engine's code.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDialectMatcher {
public:
    explicit CDialectMatcher(std::string_view pattern);
    ~CDialectMatcher();

    struct Match {
        std::size_t length = 0;
        std::vector<std::pair<std::size_t, std::size_t>> groups; // start, length; length 0 = unset
    };
    // Matches at the start of text (a prefix); nullopt when nothing matches.
    std::optional<Match> MatchAt(std::string_view text) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    std::size_t m_groupCount = 0;
};
