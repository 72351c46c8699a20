#pragma once
// TAnzeige: the progress window "Fortschrittsanzeige" with eight text lines,
// a percentage bar and the button "&Abbruch". Not modal; always on top.

#include "foundation/ui/entryform.h"

#include <array>

class QLabel;
class QProgressBar;
class QPushButton;

namespace foundation {

class TAnzeige : public TEntryForm {
    Q_OBJECT
public:
    explicit TAnzeige(QWidget *owner);

    static constexpr int kZeilen = 8;
    static constexpr int kZeilenHoehe = 28;
    static constexpr int kMeterBreite = 265;
    static constexpr int kMeterHoehe = 24;
    static constexpr int kBreite = 400;

    void ZeilenEinrichten(std::uint8_t N);
    void SetzeZeile(std::uint8_t N, const QString &S);
    void Schliessen();
    void Button1Click();
    void Cancel(QObject *Sender) override;

    QLabel *Label(int n) const { return labels_[n - 1]; }
    QProgressBar *OvcMeter() const { return meter_; }
    QPushButton *Button1() const { return button_; }

    // The value that stands for 100 percent.
    std::int32_t BalkenMax = 0;

protected:
    void changeEvent(QEvent *e) override;

private:
    std::array<QLabel *, kZeilen> labels_{};
    QProgressBar *meter_;
    QPushButton *button_;
};

} // namespace foundation
