/*
 * Records each named variable at construction, keeping whether it was set apart from its value, so
 * an empty variable and an unset one restore differently; the destructor puts each back.
 */
#pragma once
// Sets environment variables for one test and restores them afterwards.
#include <QByteArray>
#include <QVector>
#include <initializer_list>

class EnvGuard {
public:
    EnvGuard(std::initializer_list<const char*> names)
    {
        for (const char* n : names) FSaved.append({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    }
    ~EnvGuard()
    {
        for (const Saved& s : FSaved) {
            if (s.set) qputenv(s.name, s.value);
            else qunsetenv(s.name);
        }
    }
private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    QVector<Saved> FSaved;
};
