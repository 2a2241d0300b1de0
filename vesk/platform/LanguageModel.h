#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

namespace vesk {

// The device's own language model, asked for a short list of texts under a schema. Each request
// opens its own session with the given instructions and no tools.
class LanguageModel {
public:
    struct Request {
        QString instructions;
        QString prompt;
        // What the one list property of the answer holds; the schema goes into the prompt.
        QString schemaDescription;
        double temperature = 0;
        bool operator==(const Request&) const = default;
    };
    struct Error {
        QString text;
        bool operator==(const Error&) const = default;
    };
    // The texts of the answer's list, or why the model gave none.
    using Answer = std::variant<QStringList, Error>;

    virtual ~LanguageModel() = default;
    // Whether a model can be asked at all (none on a system without one).
    virtual bool isAvailable() const = 0;
    // Answers once, on the main thread.
    virtual void respond(const Request& request, std::function<void(Answer)> done) = 0;
    // Loads the model with these instructions ahead of the first request.
    virtual void prewarm(const QString& instructions) = 0;
};

} // namespace vesk
