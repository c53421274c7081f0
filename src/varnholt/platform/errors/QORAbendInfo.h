#pragma once

#include <string>

/// A block of facts that is printed when the process stops on a fatal error. It takes part for as long as it lives.
class QORAbendInfo {
public:
    explicit QORAbendInfo(int blockId);
    virtual ~QORAbendInfo();
    QORAbendInfo(const QORAbendInfo&) = delete;
    QORAbendInfo& operator=(const QORAbendInfo&) = delete;

    /// Gives the heading under which the blocks of an identifier are printed.
    static void SetInformationSpecs(int blockId, const char* name, int version, int revision);
    /// Every living block that has something to say, each under its heading.
    static std::string DumpAll();

    virtual std::string Dump() const = 0;

private:
    int m_blockId;
};
