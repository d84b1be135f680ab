// The composition root of the fixture tree: no folder may include it.
