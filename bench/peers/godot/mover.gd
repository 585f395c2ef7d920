# A kinematic body that its own physics callback moves along x, wrapping round
# the row of areas, as the movers of the overlap benchmark do.
extends KinematicBody

var half = 30.0

func _physics_process(_delta):
	var p = translation
	p.x += 0.1
	if p.x > half:
		p.x -= 2.0 * half
	translation = p
