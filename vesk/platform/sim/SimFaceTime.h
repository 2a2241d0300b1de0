#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/platform/AccessibilityTree.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace vesk {

// FaceTime as its accessibility tree shows it: a start window while it runs and, during a call, a
// scene window holding the participant grid. A press on the grid shows the call controls after
// `controlsDelay` seconds (never when negative); pressing an end control ends the call, and a quit
// request ends the application. Main thread.
class SimFaceTime {
public:
    SimFaceTime(AccessibilityTree& tree, std::shared_ptr<Scheduler> scheduler, qint64 pid = 4242)
        : m_tree(tree), m_scheduler(std::move(scheduler)), m_pid(pid)
    {
    }

    double controlsDelay = 0;
    int gridPresses = 0;
    int quitRequests = 0;
    bool callEndedByControl = false;

    void launch()
    {
        if (m_app)
            return;
        m_app = m_tree.addApplication(m_pid, QStringLiteral("com.apple.FaceTime"));
        const AXElement start = window(QStringLiteral("StartWindow"));
        element(start, QStringLiteral("AXButton"), QStringLiteral("New FaceTime"));
    }
    // A call window with these control labels; `grid` false leaves only the own-camera view.
    void startCall(QStringList controls = {QStringLiteral("Mute"), QStringLiteral("Camera"), QStringLiteral("End")},
                   bool grid = true)
    {
        launch();
        m_controls = std::move(controls);
        m_scene = window(QStringLiteral("SceneWindow"));
        const AXElement content = element(*m_scene, QStringLiteral("AXGroup"), {});
        const AXElement view = element(content, QStringLiteral("AXGroup"), {});
        m_tree.setValue(view, QStringLiteral("AXIdentifier"), grid ? QStringLiteral("ParticipantGridView") : QStringLiteral("LocalParticipantView"));
        m_tree.setActions(view, {{QStringLiteral("AXPress"), {}, [this] {
                                      ++gridPresses;
                                      if (controlsDelay == 0 || !m_scheduler)
                                          showControls();
                                      else if (controlsDelay > 0)
                                          m_showControls = m_scheduler->schedule(controlsDelay, [this] { showControls(); });
                                      return AXError::success;
                                  }}});
    }
    void showControls()
    {
        if (!m_scene || m_controlsShown)
            return;
        m_controlsShown = true;
        const AXElement bar = element(*m_scene, QStringLiteral("AXGroup"), {});
        for (const QString& label : m_controls) {
            const AXElement button = element(bar, QStringLiteral("AXButton"), label);
            const bool ends = label.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0
                || label.startsWith(QLatin1String("Leave"), Qt::CaseInsensitive);
            if (ends)
                m_tree.setActions(button, {{QStringLiteral("AXPress"), {}, [this] {
                                               callEndedByControl = true;
                                               endCall();
                                               return AXError::success;
                                           }}});
        }
    }
    void endCall()
    {
        if (m_scene)
            m_tree.removeElement(*m_scene);
        m_scene.reset();
        m_controlsShown = false;
    }
    // What the ordinary request to terminate does.
    void quit()
    {
        ++quitRequests;
        m_scene.reset();
        m_controlsShown = false;
        if (m_app)
            m_tree.removeApplication(m_pid);
        m_app.reset();
    }
    qint64 pid() const { return m_pid; }
    bool running() const { return m_app.has_value(); }
    std::optional<AXElement> sceneWindow() const { return m_scene; }

private:
    AXElement window(const QString& identifier)
    {
        const AXElement w = m_tree.addElement(*m_app);
        m_tree.setValue(w, QStringLiteral("AXRole"), QStringLiteral("AXWindow"));
        m_tree.setValue(w, QStringLiteral("AXIdentifier"), identifier);
        return w; // an application's windows are its children
    }
    AXElement element(const AXElement& parent, const QString& role, std::optional<QString> label)
    {
        const AXElement e = m_tree.addElement(parent);
        m_tree.setValue(e, QStringLiteral("AXRole"), role);
        if (label)
            m_tree.setValue(e, QStringLiteral("AXDescription"), *label);
        return e;
    }

    AccessibilityTree& m_tree;
    std::shared_ptr<Scheduler> m_scheduler;
    qint64 m_pid;
    std::optional<AXElement> m_app;
    std::optional<AXElement> m_scene;
    QStringList m_controls;
    bool m_controlsShown = false;
    ScheduledWork m_showControls;
};

} // namespace vesk
