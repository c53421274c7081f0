#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// Counts the objects of one class and, once a leak hunter has installed hooks, reports their lives to it.
/// A tracked class keeps one as a static: `constinit QORQuvMlkTracker tracker("QORDocId");`.
class QORQuvMlkTracker {
public:
    /// Named texts that help a reader recognise a leaked object.
    using Description = std::vector<std::pair<std::string, std::string>>;
    using Describer = Description (*)(const void* object);

    class Hooks {
    public:
        virtual ~Hooks() = default;

        /// `serial` counts the constructions of the class from 1.
        virtual void OnConstruction(const QORQuvMlkTracker& tracker, const void* object, std::uint64_t serial) = 0;
        virtual void OnDestruction(const QORQuvMlkTracker& tracker, const void* object) = 0;
        /// `count` is the reference count before the change.
        virtual void OnAddRef(const QORQuvMlkTracker& tracker, const void* object, unsigned long count) = 0;
        virtual void OnRelease(const QORQuvMlkTracker& tracker, const void* object, unsigned long count) = 0;
    };

    constexpr explicit QORQuvMlkTracker(const char* className, Describer describer = nullptr,
                                        const char* framework = "Varnholt")
        : m_className(className)
        , m_framework(framework)
        , m_describer(describer)
    {
    }

    /// The hooks stay the caller's; null takes them away.
    static void InstallHooks(Hooks* hooks) { s_hooks = hooks; }

    static bool IsActive() { return s_hooks != nullptr; }

    const char* GetClassName() const { return m_className; }
    const char* GetFramework() const { return m_framework; }
    std::uint64_t GetConstructionCount() const { return m_constructions; }
    Description Describe(const void* object) const { return m_describer ? m_describer(object) : Description(); }

    void ReportConstruction(const void* object)
    {
        const std::uint64_t serial = ++m_constructions;
        if (s_hooks)
            s_hooks->OnConstruction(*this, object, serial);
    }

    void ReportDestruction(const void* object) const
    {
        if (s_hooks)
            s_hooks->OnDestruction(*this, object);
    }

    void ReportAddRef(const void* object, unsigned long count) const
    {
        if (s_hooks)
            s_hooks->OnAddRef(*this, object, count);
    }

    void ReportRelease(const void* object, unsigned long count) const
    {
        if (s_hooks)
            s_hooks->OnRelease(*this, object, count);
    }

private:
    static Hooks* s_hooks;

    const char* m_className;
    const char* m_framework;
    Describer m_describer;
    std::atomic<std::uint64_t> m_constructions = 0;
};
