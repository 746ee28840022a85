#pragma once
// Configuration files of the command-line tool: the form named by a file's extension
// (".rmn", ".json", ".csv"), reading and writing a whole configuration in it. Every file goes
// through the link layer's FileStore, with the window's refusals, bounded reads and atomic
// saves. The name "-" stands for standard input where a file is read and for standard output
// where one is written.

#include "core/files/ConfigDocument.h"

#include <QString>

#include <optional>
#include <string>

enum class DocumentForm { Rmn, Json, Csv, Table };

// The name that stands for standard input or output.
bool IsStandardStream(const QString& path);

// The form of a name given on the command line ("json", "csv", "rmn", "table").
std::optional<DocumentForm> FormOfName(const QString& name);
// The form of a file's extension, letter case ignored; nullopt for any other.
std::optional<DocumentForm> FormOfPath(const QString& path);

std::string RenderDocument(const qz4t::Configuration& config, DocumentForm form);

struct LoadedDocument {
    qz4t::DocumentParse parse;
    bool readable = true; // false: the file could not be read (parse.error says why)
    bool named = false;   // parse.error names the file itself (a refusal of what it is)
};

// Reads a configuration in `form`; standard input for "-", where without a form the contents
// tell it (a line beginning "rMnFoRmAt" is ".rmn", "{" JSON, anything else CSV).
LoadedDocument LoadDocument(const QString& path, std::optional<DocumentForm> form);

// Writes the text in place of the file (the old contents stay whole until the new are
// complete; a pipe, a device or a folder under the name is refused and left as it is). An
// empty text on success, else why it failed, naming the file.
QString SaveText(const QString& path, const std::string& text);
