#pragma once
// One regular expression run over one GBK subject, keeping the outcome so that match counts,
// match texts and capture groups can be read afterwards.
//
// Matching works on the subject's UTF-16 form (offsets count UTF-16 units) through PCRE2 with
// ECMAScript-like syntax. The line semantics the weapon loader depends on:
//  - "." matches any character except "\n" and "\r": a lone CR ends a line like LF does;
//  - with multiline, "^" matches at the start and after every "\r" and every "\n" (also between
//    the CR and the LF of a CR LF pair), "$" at the end and before every "\r" and "\n";
//  - without multiline, "^" matches only at the start and "$" only at the very end;
//  - ignoring case folds the ASCII letters only.
// Texts handed back are the subject's own bytes, cut at the match's boundaries.
// A copy shares the compiled pattern and the matches, and keeps its own subject.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/gbk_text.h"

namespace qm318 {

// Why a pattern does not compile, as values a reader can word in its own language.
struct PatternCompileError {
    int code = 0;  // the engine's (PCRE2's) compile error number; 0 when the pattern compiled
    // The character of the pattern as written (1-based, a GBK character counting one) where the
    // engine stopped; 0 when it stopped at the end.
    std::size_t position = 0;
};

class PatternMatcher {
public:
    // False when the run failed: the pattern does not compile, or the engine gave up (limits on
    // the work of each start position and of the whole run guard against patterns that backtrack
    // without end). An empty match list is success.
    bool execute(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
                 bool multiline = true, bool global = true, bool quotePlaceholder = false);

    std::string patternText() const;
    // Why the last run's pattern did not compile, in the engine's words (UTF-8), with where in the
    // pattern; empty when it compiled.
    std::string errorUtf8() const;
    // The subject with the matches replaced; "$1".."$99", "$&", "$`", "$'" and "$$" expand.
    std::string replace(std::string_view replacement) const;
    int matchCount() const;
    // Match `index` (1-based); position receives its 0-based byte offset in the subject.
    std::string matchText(int index, TextPos* position = nullptr) const;
    std::string subMatchText(int matchIndex, int groupIndex, TextPos* position = nullptr) const;
    int subMatchCount() const;

    struct Engine;
    struct Match {
        TextSpan whole;                  // bytes of the subject
        std::vector<TextSpan> groups;    // capture groups 1..n
        std::vector<bool> groupMatched;  // whether each group took part
    };

private:
    std::shared_ptr<const Engine> engine_;
    std::shared_ptr<const std::vector<Match>> matches_;
    std::string subject_;
};

// A pattern compiled once to tell, subject after subject, whether each holds a match: a search
// over the cells of a column. The syntax and flags are those of PatternMatcher::execute. Each
// subject gets the engine's default budget of work, far more than ordinary patterns use on a cell;
// a subject on which the engine exceeds it gives GaveUp, so that the caller can tell the user that
// some cells were left undecided instead of taking them for misses.
// One object serves one thread at a time (it keeps its buffers between subjects).
class CompiledPattern {
public:
    explicit CompiledPattern(std::string_view patternGbk, bool caseSensitive = false,
                             bool multiline = true);
    ~CompiledPattern();
    CompiledPattern(CompiledPattern&&) noexcept;
    CompiledPattern& operator=(CompiledPattern&&) noexcept;

    bool valid() const;
    // As PatternMatcher::errorUtf8; empty when valid.
    const std::string& errorUtf8() const;
    PatternCompileError compileError() const;

    enum class Found { Match, NoMatch, GaveUp };
    // NoMatch for every subject when the pattern is not valid.
    Found find(std::string_view subjectGbk);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace qm318
