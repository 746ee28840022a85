#pragma once
// The name a mistyped word was probably meant to be: "raed" -> "read", "--fromat" -> "--format".

#include <QString>
#include <QStringList>

// The one name of `names` closest to `word`: at most two letters typed wrong, left out, added
// or swapped (and fewer than half the name's letters), or the only name `word` begins.
// Empty when none is close, or when two are equally close.
QString NearestName(const QString& word, const QStringList& names);

// ", did you mean NAME?" for the nearest name, empty when there is none.
QString DidYouMean(const QString& word, const QStringList& names);
