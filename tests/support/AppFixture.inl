#pragma once
#include <QWidget>

template <typename T> T* Find(QWidget* root, const char* name) {
    T* found = root->findChild<T*>(QLatin1String(name));
    if (!found) {
        BuildAllFrames(root);
        found = root->findChild<T*>(QLatin1String(name));
    }
    EXPECT_NE(found, nullptr) << "no control named " << name;
    return found;
}
