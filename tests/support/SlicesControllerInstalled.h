#pragma once

// Gives documents made while it lives the real slices controller, beside
// whatever other collaborators are installed. For test folders that link the
// slices library.

#include "document/ZVDocument.h"
#include "slices/ZVSlicesController.h"

class SlicesControllerInstalled {
public:
    SlicesControllerInstalled()
    {
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        m_previous = std::exchange(collaborators.makeSlicesController,
                                   [](ZVDocument&) { return std::make_shared<ZVSlicesController>(); });
        ZVDocument::setCollaborators(std::move(collaborators));
    }
    ~SlicesControllerInstalled()
    {
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        collaborators.makeSlicesController = std::move(m_previous);
        ZVDocument::setCollaborators(std::move(collaborators));
    }
    SlicesControllerInstalled(const SlicesControllerInstalled&) = delete;
    SlicesControllerInstalled& operator=(const SlicesControllerInstalled&) = delete;

private:
    std::function<std::shared_ptr<ZVDocumentSlices>(ZVDocument&)> m_previous;
};
