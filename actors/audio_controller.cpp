/*
 * Start publishes this object through the static _instance, so the latest one to start wins.
 */
#include "actors/audio_controller.h"

void AudioController::Start() { _instance = this; }
