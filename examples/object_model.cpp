// Adds an interface to a class from outside it, with an extension.

#include "varnholt/platform/object/Registration.h"

#include <cstdio>

class Bolt : public QORBaseUnknown {
    QOR_CLASS(Bolt, QORBaseUnknown);
};

class ITighten : public QORBaseUnknown {
    QOR_INTERFACE(ITighten, QORBaseUnknown);

public:
    virtual int Turn() = 0;
};
QOR_HANDLE(ITighten);

class BoltTighten : public ITighten {
    QOR_CLASS(BoltTighten, ITighten);

public:
    // Counts before it returns, so the first call on a fresh object gives 1, not 0.
    int Turn() override { return ++m_turns; }

private:
    int m_turns = 0;
};
// Bolt is named by a string here and isn't changed: its class declares neither ITighten nor the
// turn count, which lives in BoltTighten.
QOR_DEFINE_EXTENSION(BoltTighten, "Bolt", QORExtensionKind::Data);
QOR_ANSWERS(BoltTighten, ITighten);

int main()
{
    const QORRef<Bolt> bolt = QORMakeRef<Bolt>();
    for (int i = 0; i < 2; ++i)
        std::printf("The %s has had %d turn(s).\n", bolt->IsA(), ITighten_var(bolt)->Turn());
}
