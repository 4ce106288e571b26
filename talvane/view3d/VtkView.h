// A Qt window that VTK renders into: a QOpenGLWidget hosting a
// vtkGenericOpenGLRenderWindow with one renderer. The window drives no
// interactor; the views built on it handle the mouse and keys themselves.
// It needs an OpenGL 3.2 core context (SetDefaultSurfaceFormat before the
// application object is made) and a platform with OpenGL (not offscreen).
#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QString>

class vtkGenericOpenGLRenderWindow;
class vtkRenderer;

namespace talvane::view3d {

// The surface format the bridge needs; call before QApplication exists.
void SetDefaultSurfaceFormat();
// Whether windows of this kind can be shown on the running platform; the
// reason when not (the offscreen platform has no OpenGL windows).
bool OpenGLAvailable(QString* reason = nullptr);

class VtkView : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit VtkView(QWidget* parent = nullptr);
    ~VtkView() override;

    vtkRenderer* Renderer() const { return m_renderer; }
    vtkGenericOpenGLRenderWindow* RenderWindow() const { return m_window; }
    // Renders now and gives the picture at the window's size.
    QImage GrabImage();
    // The scene rendered now at another size (the camera's aspect follows);
    // null before the window has its context.
    QImage RenderImageAt(int width, int height);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    // Renders the scene and copies it into the framebuffer, w × h pixels.
    void renderInto(unsigned framebuffer, int w, int h);
    vtkGenericOpenGLRenderWindow* m_window = nullptr;
    vtkRenderer* m_renderer = nullptr;
    QMetaObject::Connection m_contextHook;
    bool m_initialized = false;
};

}
