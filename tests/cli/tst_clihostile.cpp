// Every command and option of qz4t-cli that takes a path, given what is not a file it can use:
// a named pipe, a link to /dev/zero, a folder, a missing file, "-", /dev/full as standard
// output, a name with a line end, a 100 MB file. The found come from the synopses of the
// program's own command table, so a new command that takes a path is walked without a new row.
// Each run must end with its refusal (exit code 3, or 2 where the name itself cannot be taken)
// and replace nothing. The runs go side by side.

#include "CliRun.h"

#include "cli/CliCommands.h"
#include "core/files/ConfigDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using namespace qz4t;

namespace {

// Where a command takes a path: a positional word or the value of an option.
struct Slot {
    QString command;
    QString option; // empty: a positional word
    int position = 0;
    QString word; // as the synopsis names it: FILE, LOG, UNITS.csv ...
    bool output = false;
};

// The uppercase words a synopsis gives for paths; the others (N, ID, TARGET ...) are values.
bool IsPathWord(const QString& word) {
    static const QStringList paths{QStringLiteral("FILE"), QStringLiteral("A"),
                                   QStringLiteral("B"),    QStringLiteral("IN"),
                                   QStringLiteral("OUT"),  QStringLiteral("TEMPLATE"),
                                   QStringLiteral("LOG")};
    return paths.contains(word) || word.endsWith(QLatin1String("FILE")) ||
           QRegularExpression(QStringLiteral("^[A-Z]+\\.[a-z]+$")).match(word).hasMatch();
}

// The synopsis split into its required words and its bracketed parts.
struct Synopsis {
    QStringList required; // positional words and required options with their values
    QStringList optional; // the words of the bracketed parts
    bool link = false;    // [LINK] or [PORTS]: the simulator stands in for the modem
};

Synopsis Parse(const QString& text) {
    Synopsis synopsis;
    int depth = 0;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
    for (QString word : words) {
        const int opens = int(word.count(QLatin1Char('[')));
        const int closes = int(word.count(QLatin1Char(']')));
        word.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        if (word == QLatin1String("LINK") || word == QLatin1String("PORTS")) {
            synopsis.link = true;
        }
        (depth + opens > 0 ? synopsis.optional : synopsis.required) << word;
        depth += opens - closes;
    }
    return synopsis;
}

QList<Slot> SlotsOf(const QString& command, const QString& synopsisText) {
    QList<Slot> found;
    const Synopsis synopsis = Parse(synopsisText);
    int position = 0;
    for (const QStringList* words : {&synopsis.required, &synopsis.optional}) {
        for (int i = 0; i < words->size(); ++i) {
            const QString& word = words->at(i);
            if (word.startsWith(QLatin1Char('-'))) {
                const QString value = words->value(i + 1);
                if (!value.startsWith(QLatin1Char('-')) && IsPathWord(value)) {
                    // -o is written; an audit log (--log) is appended to, made when missing.
                    const bool output =
                        word == QLatin1String("-o") || word == QLatin1String("--log");
                    found.append({command, word, 0, value, output});
                }
                ++i;
            } else if (words == &synopsis.required) {
                if (IsPathWord(word)) {
                    found.append(
                        {command, QString(), position, word, word == QLatin1String("OUT")});
                }
                ++position;
            }
        }
    }
    return found;
}

// One run of the table.
struct Case {
    QString name;
    QStringList words;
    QString hostile; // the path given, inside the folder
    QString kind;
    bool toFullOutput = false;
    std::unique_ptr<QProcess> process;
};

} // namespace

class TestCliHostile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A good value for a path word that is not the hostile one.
    QString goodFor(const QString& word) const {
        if (word == QLatin1String("LOG")) {
            return path(QStringLiteral("good.jsonl"));
        }
        if (word.endsWith(QLatin1String(".csv"))) {
            return path(QStringLiteral("units.csv"));
        }
        return path(QStringLiteral("good.rmn"));
    }

    // The command line of one slot with `hostile` in it.
    QStringList wordsFor(const Slot& slot, const QString& hostile) const {
        const CommandInfo* info = FindCommand(slot.command);
        const Synopsis synopsis = Parse(QString::fromLatin1(info->synopsis));
        QStringList words{slot.command};
        int position = 0;
        for (int i = 0; i < synopsis.required.size(); ++i) {
            const QString& word = synopsis.required[i];
            if (word.startsWith(QLatin1Char('-'))) {
                const QString value = synopsis.required.value(i + 1);
                words << word
                      << (word == slot.option ? hostile
                          : IsPathWord(value) ? goodFor(value)
                                              : QStringLiteral("1"));
                ++i;
                continue;
            }
            if (slot.option.isEmpty() && position == slot.position) {
                words << hostile;
            } else if (IsPathWord(word)) {
                words << goodFor(word);
            } else if (word == word.toLower()) {
                words << word; // a fixed word of the command
            } else {
                words << QStringLiteral("1");
            }
            ++position;
        }
        if (!slot.option.isEmpty() && !words.contains(slot.option)) {
            words << slot.option << hostile;
        }
        if (synopsis.link) {
            words << QStringLiteral("--simulator");
        }
        return words;
    }

    // What stands under the hostile name; its extension follows the word.
    QString make(const QString& kind, const Slot& slot, int n) {
        const QString extension = slot.word == QLatin1String("LOG") ? QStringLiteral(".jsonl")
                                  : slot.word.endsWith(QLatin1String(".csv"))
                                      ? QStringLiteral(".csv")
                                      : QStringLiteral(".rmn");
        const QString name = kind == QLatin1String("line end")
                                 ? path(QStringLiteral("good.rmn\nevil%1").arg(n) + extension)
                                 : path(QStringLiteral("hostile-%1").arg(n) + extension);
        const QByteArray native = QFile::encodeName(name);
        if (kind == QLatin1String("fifo")) {
            if (::mkfifo(native.constData(), 0600) != 0) {
                return QString();
            }
        } else if (kind == QLatin1String("zero")) {
            QFile::link(QStringLiteral("/dev/zero"), name);
        } else if (kind == QLatin1String("folder")) {
            QDir().mkdir(name);
        } else if (kind == QLatin1String("100 MB")) {
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(100) << 20)) {
                return QString();
            }
        } else if (kind == QLatin1String("-")) {
            return QStringLiteral("-");
        }
        return name;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        write(QStringLiteral("good.rmn"),
              QByteArray::fromStdString(ToRmn(DefaultConfiguration(3))));
        write(QStringLiteral("units.csv"), "Unit,ItsAdr\nnorth,11\n");
        write(QStringLiteral("good.jsonl"), QByteArray());
    }

    void everyPathOfEveryCommand() {
        QList<Slot> found;
        for (const QString& command : CommandNames()) {
            found += SlotsOf(command, QString::fromLatin1(FindCommand(command)->synopsis));
        }
        QVERIFY(found.size() >= 10); // a table that found nothing proves nothing
        const QStringList inputKinds{QStringLiteral("fifo"),     QStringLiteral("zero"),
                                     QStringLiteral("folder"),   QStringLiteral("missing"),
                                     QStringLiteral("line end"), QStringLiteral("100 MB"),
                                     QStringLiteral("-")};
        const QStringList outputKinds{QStringLiteral("fifo"), QStringLiteral("zero"),
                                      QStringLiteral("folder"), QStringLiteral("line end"),
                                      QStringLiteral("/dev/full")};
        std::vector<Case> cases;
        int n = 0;
        for (const Slot& slot : found) {
            for (const QString& kind : slot.output ? outputKinds : inputKinds) {
                Case one;
                one.kind = kind;
                one.toFullOutput = kind == QLatin1String("/dev/full");
                one.hostile = one.toFullOutput ? QStringLiteral("-") : make(kind, slot, ++n);
                QVERIFY2(!one.hostile.isEmpty(), qPrintable(kind));
                if (one.toFullOutput && slot.option.isEmpty()) {
                    continue; // "-" as a positional output needs its form: -o stands for it
                }
                one.words = wordsFor(slot, one.hostile);
                one.name =
                    QStringLiteral("%1 %2 %3")
                        .arg(slot.command, slot.option.isEmpty() ? slot.word : slot.option, kind);
                cases.push_back(std::move(one));
            }
        }
        const QStringList before =
            QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        const QByteArray good = QByteArray::fromStdString(ToRmn(DefaultConfiguration(3)));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        for (Case& one : cases) {
            one.process = std::make_unique<QProcess>();
            one.process->setProcessEnvironment(environment);
            one.process->setWorkingDirectory(dir_.path());
            one.process->setStandardInputFile(QProcess::nullDevice());
            if (one.toFullOutput) {
                one.process->setStandardOutputFile(QStringLiteral("/dev/full"));
            }
            one.process->start(QStringLiteral(QZ4T_CLI_PATH), one.words);
        }
        QStringList failures;
        for (Case& one : cases) {
            if (!one.process->waitForFinished(10000)) {
                one.process->kill();
                one.process->waitForFinished();
                failures << one.name + QStringLiteral(": did not end");
                continue;
            }
            const int code =
                one.process->exitStatus() == QProcess::NormalExit ? one.process->exitCode() : -1;
            const QString err = QString::fromUtf8(one.process->readAllStandardError());
            // "-" is standard input (empty here): a refusal, or an empty result for a log.
            const bool dash = one.kind == QLatin1String("-");
            const bool refused = dash ? (code == 0 || code == 2 || code == 3)
                                      : (code == 3 || code == 2) && !err.isEmpty();
            if (!refused) {
                failures << QStringLiteral("%1: exit %2, %3").arg(one.name).arg(code).arg(err);
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // Nothing replaced, nothing made: no file named "-", the pipes still pipes.
        QStringList after =
            QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        after.removeAll(QStringLiteral("data"));
        QCOMPARE(after, before);
        QFile file(path(QStringLiteral("good.rmn")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), good);
        for (const QString& name : after) {
            struct stat info {};
            if (name.endsWith(QLatin1String(".rmn")) && name.startsWith(QLatin1String("hostile"))) {
                QCOMPARE(::lstat(QFile::encodeName(path(name)).constData(), &info), 0);
                QVERIFY(!S_ISREG(info.st_mode) || info.st_size == (qint64(100) << 20));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCliHostile)
#include "tst_clihostile.moc"
