// qz4t-survey-bench: a survey of targets 1..N (3 modems present, put there by the simulator of
// survey_benchmark.sh) on the link engine and a real serial port, as the window runs it (each
// target judged at the end of its answer wait) or as qz4t-cli runs it (--early: an answer
// judged once it has come whole). Prints, per round, the wall time against the sum of the
// answer waits of the survey's frames, and the median ratio.

#include "link/engine/LinkEngine.h"
#include "link/port/PortMap.h"
#include "link/port/SerialPort.h"
#include "link/port/SystemSerialPort.h"
#include "link/survey/SurveyExchange.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("serial device"),
                                    QStringLiteral("path"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("rounds"),
                                    QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption targets(QStringLiteral("targets"), QStringLiteral("targets 1..N"),
                                     QStringLiteral("n"), QStringLiteral("30"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("timer scale"),
                                   QStringLiteral("x"), QStringLiteral("1"));
    const QCommandLineOption early(QStringLiteral("early"), QStringLiteral("judge early"));
    parser.addOptions({device, rounds, targets, scale, early});
    parser.process(app);
    PortMap::setOverride(1, parser.value(device));

    LinkEngine engine(MakeSystemSerialPort());
    engine.setTimerScale(parser.value(scale).toDouble());
    engine.setEarlyCompletion(parser.isSet(early));
    SurveyRequest request;
    request.systemText = "1";
    for (int t = 1; t <= parser.value(targets).toInt(); ++t) {
        request.targets.push_back(t);
    }
    std::printf("| round | targets | answered | sum of waits (ms) | wall (ms) | wall / waits |\n"
                "|---|---|---|---|---|---|\n");
    std::vector<double> ratios;
    for (int round = 1; round <= parser.value(rounds).toInt(); ++round) {
        auto exchange = std::make_unique<SurveyExchange>(request);
        SurveyExchange* survey = exchange.get();
        int answered = 0;
        int frames = 0;
        QObject::connect(survey, &SurveyExchange::targetDone, [&](const SurveyResult& r) {
            answered += r.answered ? 1 : 0;
            frames += r.frames;
        });
        QEventLoop loop;
        QObject::connect(survey, &SurveyExchange::ended, &loop, &QEventLoop::quit);
        const double waitMs = survey->waitMs() * engine.timerScale();
        QElapsedTimer clock;
        clock.start();
        engine.run(std::move(exchange), SurveyExchange::portUse(1));
        if (!engine.idle()) {
            loop.exec();
        }
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const double sum = waitMs * frames;
        ratios.push_back(wall / sum);
        std::printf("| %d | %zu | %d | %.0f | %.0f | %.3f |\n", round, request.targets.size(),
                    answered, sum, wall, wall / sum);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("\nmedian wall / sum of waits: %.3f\n", ratios[ratios.size() / 2]);
    return 0;
}
