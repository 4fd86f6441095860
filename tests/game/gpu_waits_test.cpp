// Play frames ask the GPU nothing: glGetError, a frame buffer's attachments or status, or
// its pixels each make the driver finish the queued drawing before it answers (on a
// phone's browser, most of a frame). Counted by swapping libepoxy's entry points.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "play_window_fixture.h"

namespace qh::test {
namespace {

int gWaits = 0;
PFNGLGETERRORPROC realGetError;
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC realAttachment;
PFNGLCHECKFRAMEBUFFERSTATUSPROC realStatus;
PFNGLREADPIXELSPROC realReadPixels;

GLenum CountGetError() {
  ++gWaits;
  return realGetError();
}
void CountAttachment(GLenum target, GLenum attachment, GLenum pname, GLint* params) {
  ++gWaits;
  realAttachment(target, attachment, pname, params);
}
GLenum CountStatus(GLenum target) {
  ++gWaits;
  return realStatus(target);
}
void CountReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* data) {
  ++gWaits;
  realReadPixels(x, y, w, h, format, type, data);
}

class GpuWaits : public PlayWindowTest {
 protected:
  void SetUp() override { SetUpWithWindow(kStep); }
  void TearDown() override {
    if (realGetError) Unwrap();
    PlayWindowTest::TearDown();
  }
  // Each entry point is called once first, so libepoxy has put the driver's own in place
  // of its resolver (which would put itself back over ours).
  void Wrap() {
    GLint type = 0;
    GLubyte pixel[4];
    glGetError();
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    while (glGetError() != GL_NO_ERROR) {
    }
    realGetError = epoxy_glGetError;
    realAttachment = epoxy_glGetFramebufferAttachmentParameteriv;
    realStatus = epoxy_glCheckFramebufferStatus;
    realReadPixels = epoxy_glReadPixels;
    epoxy_glGetError = CountGetError;
    epoxy_glGetFramebufferAttachmentParameteriv = CountAttachment;
    epoxy_glCheckFramebufferStatus = CountStatus;
    epoxy_glReadPixels = CountReadPixels;
    gWaits = 0;
  }
  void Unwrap() {
    epoxy_glGetError = realGetError;
    epoxy_glGetFramebufferAttachmentParameteriv = realAttachment;
    epoxy_glCheckFramebufferStatus = realStatus;
    epoxy_glReadPixels = realReadPixels;
    realGetError = nullptr;
  }
  void Play(double seconds) {
    const double end = Time::timeAsDouble() + seconds;
    while (Time::timeAsDouble() + 1e-9 < end) FrameLoop::RunFrame(*window_);
  }
};

TEST_F(GpuWaits, PlayFramesIdleAndInAStreakAskTheGpuNothing) {
  ASSERT_TRUE(SceneManager::LoadSceneNow("02_AdultMode"));
  Play(0.5);  // the first frames make their targets
  Wrap();
  Play(1.5);  // long enough for the desk to settle into the still layer
  EXPECT_EQ(gWaits, 0) << "idle";
  Input::FingerDown(0, {270.0f, 700.0f});
  Play(1.5);
  Input::FingerUp(0);
  Play(0.3);
  EXPECT_EQ(gWaits, 0) << "with the finger held";
}

}  // namespace
}  // namespace qh::test
