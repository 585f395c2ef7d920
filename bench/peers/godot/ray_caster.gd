# Casts the prepared rays in every physics step (the space may only be queried
# there) and times the casts alone.
extends Spatial

var origins = []
var ends = []
var spent_usec = 0
var cast = 0
var hits = 0

func _physics_process(_delta):
	var space = get_world().direct_space_state
	var t0 = OS.get_ticks_usec()
	for i in range(origins.size()):
		if not space.intersect_ray(origins[i], ends[i]).empty():
			hits += 1
	spent_usec += OS.get_ticks_usec() - t0
	cast += origins.size()
