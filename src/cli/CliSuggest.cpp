/*
 * Finds the known name nearest to a mistyped word. NearestName first looks for a single name the
 * word begins, then compares typing distances, and DidYouMean wraps the result for an error
 * message. The word is lower-cased but the names are not, so they should be given in lower case.
 */
#include "cli/CliSuggest.h"

#include <algorithm>
#include <vector>

namespace {

// Letters typed wrong, left out, added, or two neighbours swapped (each counts one).
int TypingDistance(const QString& a, const QString& b) {
    const int n = int(a.size());
    const int m = int(b.size());
    // Cell (i, j) holds the distance between the first i letters of `a` and the first j of `b`;
    // row and column 0 stand for an empty beginning.
    std::vector<std::vector<int>> d(std::size_t(n + 1), std::vector<int>(std::size_t(m + 1)));
    auto at = [&d](int i, int j) -> int& { return d[std::size_t(i)][std::size_t(j)]; };
    for (int i = 0; i <= n; ++i) {
        at(i, 0) = i;
    }
    for (int j = 0; j <= m; ++j) {
        at(0, j) = j;
    }
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // Two swapped neighbours count once: for "raed" and "read", cell (3, 3) becomes cell
            // (1, 1) + 1 = 1 instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(n, m);
}

} // namespace

QString NearestName(const QString& word, const QStringList& names) {
    const QString typed = word.toLower();
    QStringList beginning;
    for (const QString& name : names) {
        if (typed.size() >= 2 && name.startsWith(typed) && name != typed) {
            beginning << name;
        }
    }
    // Several matches, as one letter might give, decide nothing; the distances are then tried.
    if (beginning.size() == 1) {
        return beginning.front();
    }
    QString best;
    int bestDistance = 3; // more than two is no longer a slip of the fingers
    bool tie = false;
    for (const QString& name : names) {
        const int distance = TypingDistance(typed, name);
        // Keeps short names from matching almost anything: "read" allows 1 (2 < 4) but not 2 (4 >=
        // 4).
        if (2 * distance >= int(name.size())) {
            continue;
        }
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
            tie = false;
        } else if (distance == bestDistance) {
            // A later, closer name clears the tie again.
            tie = true;
        }
    }
    return tie ? QString() : best;
}

QString DidYouMean(const QString& word, const QStringList& names) {
    const QString nearest = NearestName(word, names);
    return nearest.isEmpty() ? QString() : QStringLiteral(", did you mean %1?").arg(nearest);
}
