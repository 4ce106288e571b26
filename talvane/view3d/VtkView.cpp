/*
 * Lets VTK draw with the OpenGL context that Qt owns. Qt calls initializeGL, which hands the
 * context to VTK, then resizeGL and paintGL; VTK's own questions about the context are answered by
 * the observers set in the constructor. Both paintGL and RenderImageAt draw through renderInto,
 * which opens VTK's rendering only for that call, so a Render requested elsewhere draws nothing.
 * m_initialized tells whether VTK currently holds resources in a live context.
 */
#include "talvane/view3d/VtkView.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkOpenGLState.h>
#include <vtkRenderer.h>

namespace talvane::view3d {

void SetDefaultSurfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);
}

// Judges by the platform's name alone and creates no context, so true does not prove that one can
// be made. The reason is written only when the answer is false.
bool OpenGLAvailable(QString* reason)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal" || platform == "minimalegl") {
        if (reason)
            *reason = QString("The 3-D view needs OpenGL, which the '%1' platform does not offer.").arg(platform);
        return false;
    }
    return true;
}

namespace {

struct Hooks
{
    static void makeCurrent(vtkObject*, unsigned long, void* client, void*)
    {
        auto* view = static_cast<VtkView*>(client);
        // Qt's makeCurrent also binds the widget's framebuffer, so it is skipped when the context
        // is already current; otherwise the binding could change while VTK draws.
        if (view->context() && QOpenGLContext::currentContext() != view->context())
            view->makeCurrent();
    }
    static void isCurrent(vtkObject*, unsigned long, void* client, void* data)
    {
        auto* view = static_cast<VtkView*>(client);
        *static_cast<bool*>(data) = view->context() && QOpenGLContext::currentContext() == view->context();
    }
    // The answer goes through data, which is an int here but a bool in isCurrent; each must match
    // the variable VTK passes for its event.
    static void yes(vtkObject*, unsigned long, void*, void* data) { *static_cast<int*>(data) = 1; }
    static void nothing(vtkObject*, unsigned long, void*, void*) { }
};

void observe(vtkGenericOpenGLRenderWindow* window, unsigned long event,
    void (*function)(vtkObject*, unsigned long, void*, void*), void* client)
{
    vtkCallbackCommand* command = vtkCallbackCommand::New();
    command->SetCallback(function);
    command->SetClientData(client);
    window->AddObserver(event, command);
    // The window keeps its own reference to the command, so only the local one is dropped here.
    command->Delete();
}

}

VtkView::VtkView(QWidget* parent) : QOpenGLWidget(parent)
{
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
    setFocusPolicy(Qt::StrongFocus);
    m_window = vtkGenericOpenGLRenderWindow::New();
    m_renderer = vtkRenderer::New();
    m_window->SetOwnContext(false);
    m_window->SetReadyForRendering(false);
    // VTK must not copy its picture anywhere by itself; renderInto does that with the framebuffer
    // it is given.
    m_window->SetFrameBlitModeToNoBlit();
    m_window->SetMultiSamples(0);
    m_window->SetForceMaximumHardwareLineWidth(1);
    m_window->AddRenderer(m_renderer);
    observe(m_window, vtkCommand::WindowMakeCurrentEvent, &Hooks::makeCurrent, this);
    observe(m_window, vtkCommand::WindowIsCurrentEvent, &Hooks::isCurrent, this);
    observe(m_window, vtkCommand::WindowIsDirectEvent, &Hooks::yes, this);
    observe(m_window, vtkCommand::WindowSupportsOpenGLEvent, &Hooks::yes, this);
    observe(m_window, vtkCommand::WindowFrameEvent, &Hooks::nothing, this);
}

VtkView::~VtkView()
{
    // The base class destroys the context after this destructor, when m_window is already deleted,
    // so the hook must be gone by then.
    disconnect(m_contextHook);
    if (m_initialized && context()) {
        makeCurrent();
        m_window->Finalize();
        doneCurrent();
    }
    m_renderer->Delete();
    m_window->Delete();
}

void VtkView::initializeGL()
{
    // Qt calls this again when the widget gets a new context, for example after moving to another
    // top-level window. The hook on the old context is replaced; it frees VTK's resources while
    // that context still exists and stops painting until the next initialization.
    disconnect(m_contextHook);
    m_contextHook = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        m_window->Finalize();
        doneCurrent();
        m_initialized = false;
    });
    m_window->SetReadyForRendering(true);
    m_window->MakeCurrent();
    m_window->InitializeFromCurrentContext();
    m_window->SetMapped(1);
    m_window->SetReadyForRendering(false);
    m_initialized = true;
}

void VtkView::resizeGL(int w, int h)
{
    const qreal ratio = devicePixelRatioF();
    // Qt gives logical sizes and VTK needs device pixels: 400 x 300 at ratio 1.5 becomes 600 x
    // 450. paintGL rounds the same way, so the copied area matches.
    m_window->SetSize(static_cast<int>(w * ratio), static_cast<int>(h * ratio));
}

void VtkView::renderInto(unsigned framebuffer, int w, int h)
{
    vtkOpenGLState* state = m_window->GetState();
    // Qt changes OpenGL state between frames while VTK caches it, so the two are brought into step
    // before drawing. Push and Pop then keep VTK's changes from leaking out.
    state->Reset();
    state->Push();
    // Lets fragments of equal depth pass; OpenGL's default, GL_LESS, would drop them.
    state->vtkglDepthFunc(GL_LEQUAL);
    m_window->SetReadyForRendering(true);
    m_window->Render();
    state->PushDrawFramebufferBinding();
    state->vtkglBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    m_window->BlitDisplayFramebuffer(0, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    state->PopDrawFramebufferBinding();
    m_window->SetReadyForRendering(false);
    state->Pop();
}

void VtkView::paintGL()
{
    if (!m_initialized)
        return;
    const qreal ratio = devicePixelRatioF();
    renderInto(defaultFramebufferObject(), static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
    // Mesa leaves the alpha of the cleared picture at 0; make it opaque.
    QOpenGLFunctions* gl = context()->functions();
    // With only alpha writable, the clear leaves the colours alone. The full mask must be
    // restored, or later drawing would write nothing but alpha.
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

QImage VtkView::GrabImage() { return grabFramebuffer(); }

QImage VtkView::RenderImageAt(int w, int h)
{
    if (!m_initialized || w <= 0 || h <= 0)
        return {};
    makeCurrent();
    QOpenGLFramebufferObject target(w, h, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!target.isValid()) {
        doneCurrent();
        return {};
    }
    // The scene drawn once more at the wanted size into a buffer of our own;
    // the window's size is given back afterwards.
    const int* size = m_window->GetSize();
    // GetSize points into the window's own storage, so the numbers are copied before SetSize
    // changes them.
    const int oldWidth = size[0], oldHeight = size[1];
    m_window->SetSize(w, h);
    renderInto(target.handle(), w, h);
    m_window->SetSize(oldWidth, oldHeight);
    // Read while the context is still current. RGB32 ignores alpha, which this path does not make
    // opaque as paintGL does.
    QImage image = target.toImage().convertToFormat(QImage::Format_RGB32);
    doneCurrent();
    // VTK's buffers were last drawn at the other size, so the window is painted afresh.
    update();
    return image;
}

}
