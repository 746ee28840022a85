#pragma once
// Configuration files of the command-line tool: the form named by a file's extension
// (".rmn", ".json", ".csv"), reading and writing a whole configuration in it.

#include "core/files/ConfigDocument.h"

#include <QString>

#include <optional>
#include <string>

enum class DocumentForm { Rmn, Json, Csv, Table };

// The form of a name given on the command line ("json", "csv", "rmn", "table").
std::optional<DocumentForm> FormOfName(const QString& name);
// The form of a file's extension, letter case ignored; nullopt for any other.
std::optional<DocumentForm> FormOfPath(const QString& path);

std::string RenderDocument(const qz4t::Configuration& config, DocumentForm form);

struct LoadedDocument {
    qz4t::DocumentParse parse;
    bool readable = true; // false: the file could not be read (parse.error says why)
};

LoadedDocument LoadDocument(const QString& path, DocumentForm form);

// Writes the text in place of the file (the old contents stay whole until the new are
// complete). An empty text on success, else why it failed.
QString SaveText(const QString& path, const std::string& text);
