#pragma once

#include "Host.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace parvex::test {

// Records every call and answers questions from a queue, so nothing modal blocks a test.
class FakeHost : public Host {
  public:
    struct Box {
        std::string text;
        std::string caption;
        MsgButtons buttons;
        MsgIcon icon;
    };

    std::vector<Box> boxes;
    std::deque<int> answers;  // next answers to Yes/No questions
    int defaultAnswer = mrNo; // when the queue is empty
    std::vector<std::pair<std::string, std::string>> edits;
    int pumps = 0;
    std::function<void()> onPump;
    std::deque<std::string> fileNames; // next answers to file name questions; none: no answer
    std::vector<std::string> fileNamePrompts;

    int MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                   MsgIcon icon) override {
        boxes.push_back({text, caption, buttons, icon});
        if (buttons == MsgButtons::Ok) return mrOk;
        if (answers.empty()) return defaultAnswer;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void SetEditText(const std::string& controlName, const std::string& text) override {
        edits.emplace_back(controlName, text);
    }
    void ProcessMessages() override {
        ++pumps;
        if (onPump) onPump();
    }
    bool AskFileName(const std::string& prompt, const std::string&, std::string& name) override {
        fileNamePrompts.push_back(prompt);
        if (fileNames.empty()) return false;
        name = fileNames.front();
        fileNames.pop_front();
        return true;
    }
};

} // namespace parvex::test
