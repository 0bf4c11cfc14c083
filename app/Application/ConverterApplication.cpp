/*
 * Shares ownership of the transcoder from construction until destruction, and lets go of it while
 * the base application object still exists.
 */
#include "Application/ConverterApplication.h"

#include "engine/Transcoder.h"

ConverterApplication::ConverterApplication(int& argc, char** argv,
                                           const std::shared_ptr<Brenic::Transcoder>& transcoder)
    : Brenic::App::Application(argc, argv), m_transcoder(transcoder)
{
}

ConverterApplication::~ConverterApplication()
{
    m_presetsController.reset();
    m_transcoder.reset();
}

ConverterApplication* ConverterApplication::Instance()
{
    // Null when there is no application object or it is of another class.
    return qobject_cast<ConverterApplication*>(QCoreApplication::instance());
}
