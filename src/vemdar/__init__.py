"""Evolutionary-algorithm operators, each a native extension module.

Operators live in ``vemdar.core.<name>``; import the function from its
module, e.g. ``from vemdar.core.mixsow import mixsow``.  Nothing is imported
here, so loading one operator loads only what it needs.
"""
