#pragma once
// Several protocol lines in one statement: zeilen(protokoll) << "a" << "b".

#include "elster/core/verbindung_protokoll.h"

namespace elster {

class ProtokollZeilen {
public:
    explicit ProtokollZeilen(TransferProtokoll &p) : p_(p) {}
    ProtokollZeilen &operator<<(const QString &text)
    {
        p_.zeile(text);
        return *this;
    }

private:
    TransferProtokoll &p_;
};

inline ProtokollZeilen zeilen(TransferProtokoll &p) { return ProtokollZeilen(p); }

} // namespace elster
