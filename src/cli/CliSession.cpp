#include "cli/CliSession.h"

#include "cli/CliExchanges.h"
#include "cli/CliTrace.h"
#include "files/ConfigDocument.h"
#include "link/LinkEngine.h"
#include "link/LocalLink.h"
#include "link/PortMap.h"
#include "link/QtSerialPort.h"
#include "link/SerialTrace.h"
#include "model/ChannelTable.h"
#include "sim/ModemSimulator.h"

#include <QEventLoop>

using namespace qz4t;

namespace {

// The port number a device given by path (or the simulator's) is attached as, for this run.
constexpr int kAttachedPort = 1;

class EngineSession : public ModemSession {
public:
    EngineSession(std::unique_ptr<SerialPort> port, int portNumber,
                  std::unique_ptr<ModemSimulator> simulator)
        : simulator_(std::move(simulator)), engine_(std::move(port)), portNumber_(portNumber) {
        engine_.setEarlyCompletion(true);
        QObject::connect(&engine_, &LinkEngine::refused,
                         [this](const QString& text, LinkFailure) { fail(text); });
        QObject::connect(&engine_, &LinkEngine::portFailure,
                         [this](const QString& text, int) { fail(text); });
        QObject::connect(&engine_, &LinkEngine::bandMismatchReported,
                         [this](const QString& text, const QString&) { fail(text); });
        QObject::connect(&engine_, &LinkEngine::readFinished, [this](bool) { done_ = true; });
        QObject::connect(&engine_, &LinkEngine::writeFinished,
                         [this](bool complete) { done_ = complete; });
        QObject::connect(&engine_, &LinkEngine::message,
                         [this](const QString& text) { lastMessage_ = text; });
    }

    ~EngineSession() override {
        engine_.shutdown();
        if (simulator_) {
            PortMap::clearOverride(kAttachedPort);
        }
    }

    bool read(Configuration& config, std::string& message) override {
        ModelState model;
        model.comPort = portNumber_;
        if (!exchange(std::make_unique<QuietRead>(model), message)) {
            return false;
        }
        config = ConfigurationFromTable(model.table, model.currentBand, portNumber_);
        return true;
    }

    bool write(const Configuration& config, std::string& message) override {
        ModelState model;
        model.table = TableOf(config);
        model.currentBand = config.band;
        model.modemBand = config.band;
        model.comPort = portNumber_;
        return exchange(std::make_unique<QuietWrite>(model, std::function<void()>()), message);
    }

private:
    void fail(const QString& text) {
        if (failure_.isEmpty()) {
            failure_ = text;
        }
    }

    bool exchange(std::unique_ptr<LinkExchange> exchange, std::string& message) {
        done_ = false;
        failure_.clear();
        QEventLoop loop;
        const auto connection =
            QObject::connect(&engine_, &LinkEngine::idleChanged, [&loop](bool idle) {
                if (idle) {
                    loop.quit();
                }
            });
        LinkEngine::PortUse use;
        use.portNumber = portNumber_;
        const bool running = engine_.run(std::move(exchange), use);
        if (running && !engine_.idle()) {
            loop.exec();
        }
        QObject::disconnect(connection);
        if (!failure_.isEmpty() || !done_) {
            message = (failure_.isEmpty() ? lastMessage_ : failure_).toStdString();
            return false;
        }
        message = lastMessage_.toStdString();
        return true;
    }

    std::unique_ptr<ModemSimulator> simulator_;
    LinkEngine engine_;
    int portNumber_;
    bool done_ = false;
    QString failure_;
    QString lastMessage_;
};

} // namespace

std::unique_ptr<ModemSession> OpenModemSession(const LinkTarget& target, std::ostream& err,
                                               std::string& message) {
    std::unique_ptr<ModemSimulator> simulator;
    int portNumber = target.port;
    switch (target.kind) {
    case LinkTarget::Kind::Port:
        break;
    case LinkTarget::Kind::Device:
        PortMap::setOverride(kAttachedPort, target.device);
        portNumber = kAttachedPort;
        break;
    case LinkTarget::Kind::Simulator:
        simulator = std::make_unique<ModemSimulator>(target.simulatorBand);
        if (!target.simulatorFault.isEmpty()) {
            simulator->setFault(*ModemSimulator::faultFromName(target.simulatorFault));
        }
        if (!simulator->start()) {
            message = "the modem simulator cannot start: " + simulator->errorString().toStdString();
            return nullptr;
        }
        PortMap::setOverride(kAttachedPort, simulator->devicePath());
        portNumber = kAttachedPort;
        break;
    }
    std::unique_ptr<SerialPort> port = std::make_unique<QtSerialPort>();
    if (target.trace) {
        port = std::make_unique<StreamTracePort>(std::move(port), err);
    } else {
        port = std::make_unique<TracingSerialPort>(std::move(port));
    }
    return std::make_unique<EngineSession>(std::move(port), portNumber, std::move(simulator));
}
