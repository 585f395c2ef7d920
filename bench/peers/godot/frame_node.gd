# A node with an empty per-frame callback, as a component with an empty OnFrame.
extends Node

func _process(_delta):
	pass
