#pragma once
// The model menu: one entry per band, the check mark on CurrentBand, and the click that
// loads a band's factory defaults.

#include <QObject>

#include <array>
#include <functional>

class QAction;
class QMenu;
namespace qz4t {
struct ModelState;
}

class ModelSelection : public QObject {
    Q_OBJECT
public:
    // Fills `bandselector` with the eight model entries in menu order. When a model of
    // another band is chosen, `loadDefaults` (LoadDefaults, the table and the grid) and then
    // `disablePaste` are called; while `idle` says no (an exchange runs) a choice changes
    // nothing, the check mark included.
    ModelSelection(QMenu* bandselector, qz4t::ModelState& model, std::function<void()> loadDefaults,
                   std::function<void()> disablePaste, std::function<bool()> idle,
                   QObject* parent = nullptr);

    // Puts the check mark on the entry of CurrentBand and removes it from the others.
    void CheckBandMenu();
    // Disables all eight entries; nothing enables them again.
    void DisableModelMenu();

    // The entry of a band code 1..8.
    QAction* entry(int band) const { return entries_.at(static_cast<std::size_t>(band - 1)); }

    // What a click on the entry of band b does.
    void chooseModel(int band);

private:
    qz4t::ModelState& model_;
    std::function<void()> loadDefaults_;
    std::function<void()> disablePaste_;
    std::function<bool()> idle_;
    std::array<QAction*, 8> entries_{};
};
