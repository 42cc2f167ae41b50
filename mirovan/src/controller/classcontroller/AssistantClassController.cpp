/*
 * Limits an assistant's publishing of the local stream to class mode 1.
 */
#include "controller/classcontroller/AssistantClassController.h"

bool AssistantClassController::needPublishLocalStream() const
{
    return classMode() == 1;
}
