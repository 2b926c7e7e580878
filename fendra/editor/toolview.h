#pragma once

class TextShape;

// What the canvas tools need of the view they work in; the canvas implements it.
class ToolView
{
public:
    // Screen pixels per scene unit: every pixel tolerance and overlay size of a tool is
    // divided by it.
    virtual double viewScale() const = 0;
    // The "Editar texto" dialog over the view; a changed text is recorded as an edit.
    virtual void editTextShape(TextShape* shape) = 0;

protected:
    ~ToolView() = default;
};
